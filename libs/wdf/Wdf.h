#pragma once

// Everything of the wave digital filter library: elements, adaptors, roots, R-type adaptors and
// the Wright omega approximations.

#include <wdf/Adaptors.h>
#include <wdf/Base.h>
#include <wdf/Elements.h>
#include <wdf/Omega.h>
#include <wdf/Roots.h>
#include <wdf/RtypeAdaptor.h>
