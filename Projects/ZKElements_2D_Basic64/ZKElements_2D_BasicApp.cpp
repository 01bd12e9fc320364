// Application object of the ZKElements_2D_Basic module.
