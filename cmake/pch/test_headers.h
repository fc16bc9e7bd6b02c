// The headers of the Qt-based tests: those of the client's sources and the test frameworks'.
// QtTest stays out: its per-folder test data macros would make the header unusable elsewhere.
#pragma once

#include "qt_headers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
