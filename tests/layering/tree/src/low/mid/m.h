#pragma once
// found beside c.cpp before src/mid/m.h
