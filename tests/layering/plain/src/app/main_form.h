/*
 * Supplies an empty class to the sources that include this header.
 */
#pragma once
class TMainForm {};
