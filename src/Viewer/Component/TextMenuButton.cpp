#include "TextMenuButton.h"
