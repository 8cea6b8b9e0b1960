#pragma once

#include "Credits/UCServer.h"
