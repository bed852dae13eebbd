#include "w95/sim/host.h"
