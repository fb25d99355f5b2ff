[Scenario InfoU
SceInfo=two pages

[]
1=	3.000	3.000	3.000	100
