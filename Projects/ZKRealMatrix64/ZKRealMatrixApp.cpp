// Application object of the ZKRealMatrix module.
