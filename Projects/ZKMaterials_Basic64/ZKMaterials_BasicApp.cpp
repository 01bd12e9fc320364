// Application object of the ZKMaterials_Basic module.
