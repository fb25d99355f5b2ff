/*
 * Defines an empty TWindow, complete wherever the header is included.
 */
#pragma once
class TWindow {};
