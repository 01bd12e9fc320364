// Application object of the ZKUtils_MFC module.
