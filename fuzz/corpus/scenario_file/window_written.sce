[Scenario Info]
SceInfo=two pages

[Page1]
1	=	1.500	0.000	2.250	500
2	=	0.000	0.000	0.000	10

[Page2]
1	=	3.000	3.000	3.000	100
