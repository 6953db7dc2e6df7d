// The record is header-only; this unit gives moc's gadget code a home.
#include "GEOLocationData.h"
