#pragma once

#include "w95/kernel/kernel.h"
#include "w95/types.h"
