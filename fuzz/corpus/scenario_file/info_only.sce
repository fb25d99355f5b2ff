[scenario info]
SceInfo=only info
