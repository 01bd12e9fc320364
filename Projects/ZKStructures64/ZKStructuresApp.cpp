// Application object of the ZKStructures module.
