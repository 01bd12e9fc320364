// Application object of the ZKElements_3D_Extended module.
