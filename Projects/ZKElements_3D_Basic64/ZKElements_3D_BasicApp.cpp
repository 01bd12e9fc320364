// Application object of the ZKElements_3D_Basic module.
