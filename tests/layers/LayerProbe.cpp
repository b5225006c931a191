// Compiled as a part of one layer, this file includes the one header the build
// names: it compiles where the layer may see that header and nowhere else.
#include ZEVIR2_PROBE_HEADER
