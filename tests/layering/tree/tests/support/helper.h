#pragma once
struct Helper {};
