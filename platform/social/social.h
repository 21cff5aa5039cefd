#pragma once
// platform/social: the games-service interface and its local implementation.

#include "platform/social/games_service.h"
#include "platform/social/local_games_service.h"
