#pragma once

#include "w95/sim/modules.h"
