// The file's layout for tests outside the engine that make damaged or hand-made files byte by
// byte: the format's constants, the little-endian readers and writers, and the change mark in
// page 0, under the names the engine's own sources use (docs/jet-format.md). Tests only: the
// programs see the engine through include/jet alone, which the layer check holds them to.
#pragma once

#include "jet/bytes.h"
#include "jet/format.h"
#include "jet/journal.h"
