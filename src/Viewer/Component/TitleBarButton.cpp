#include "TitleBarButton.h"
