[Scenario Info]
SceInfo=
[Good]
1 = 1 2 3 4
2=1.0	2.0	3.0	100 ; comment
[Bad]
1=1 2 x 4
[Dwell]
1=1 2 3 100.5
