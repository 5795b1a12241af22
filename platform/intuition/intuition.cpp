#include "platform/intuition/intuition.h"
namespace platform { void intuitionsetup(Library*) {} }
