#include "ZKUtils/ZKFEModelServices.h"

ZKFEModelServices& zk_fe_model_services()
{
    static ZKFEModelServices services;
    return services;
}
