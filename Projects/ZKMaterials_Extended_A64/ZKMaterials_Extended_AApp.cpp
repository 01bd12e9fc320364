// Application object of the ZKMaterials_Extended_A module.
