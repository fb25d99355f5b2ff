/*
 * Supplies an empty class at the path that plain.h includes.
 */
#pragma once
class TRole {};
