/*
 * Declares Pong, which takes nothing and returns an int.
 */
#pragma once
int Pong();
