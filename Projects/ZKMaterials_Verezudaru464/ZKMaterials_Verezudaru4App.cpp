// Application object of the ZKMaterials_Verezudaru4 module.
