/*
 * Declares the one registration entry point, with no includes of its own.
 */
#pragma once
void RegisterAll();
