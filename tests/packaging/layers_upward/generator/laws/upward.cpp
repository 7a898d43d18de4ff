// A law that reaches up into the run: the layer check must refuse it.
#include "laws/box_stream.h"
#include "run/stream_run.h"
