// Application object of the ZKFEModelGenerate module.
