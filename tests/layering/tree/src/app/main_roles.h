/*
 * Defines an empty TRole, complete wherever the header is included.
 */
#pragma once
class TRole {};
