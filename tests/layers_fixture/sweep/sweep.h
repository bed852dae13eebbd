#pragma once

#include <w95/sim/session.h>
