// Application object of the ZKFEModel module.
