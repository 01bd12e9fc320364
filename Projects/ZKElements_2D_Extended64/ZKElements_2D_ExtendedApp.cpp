// Application object of the ZKElements_2D_Extended module.
