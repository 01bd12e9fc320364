// Application object of the ZKStructuresGenerate module.
