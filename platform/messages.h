// The mark of a message for the catalogs that is looked up later, or not at
// all: the text itself to the compiler, a keyword to the catalogs' extractor
// (xgettext --keyword=N_). It stands on this floor so that the texts the
// system's and the processor's facts carry (where a figure was read, the
// word for a kind of core) are marked where they are written, below the
// console that translates them.
#pragma once

#define N_(msgid) msgid
