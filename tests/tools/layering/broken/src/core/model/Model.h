#pragma once
#include "base/Base.h"
#include "view/View.h"
