// Status and Result, the one error shape of every layer, are part of the
// library's public face.
#pragma once

#include <kestrel/status.h>
