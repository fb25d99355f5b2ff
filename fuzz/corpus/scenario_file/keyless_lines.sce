[Page1]
1=1 2 3 4
[]
1=5 5 5 5
[Page2]
1=6 6 6 6
; note

junk
=7 7 7 7
