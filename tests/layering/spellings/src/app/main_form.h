/*
 * Defines an empty TMainForm, a complete type for its includers.
 */
#pragma once
class TMainForm {};
