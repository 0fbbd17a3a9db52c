#pragma once

#include <QString>

// The system's words for an errno value, such as "Permission denied", in the locale's encoding.
QString systemErrorText(int error);
