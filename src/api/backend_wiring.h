#pragma once

namespace fluzz {

class AllServices;

// Points the account service and a new game-server API at the addresses of the loaded remote
// settings and hands the API to the game service. Called once by start-up after the settings
// are initialised; a second call is a programming error (the game API is set once).
void wireBackendClient(AllServices& services);

}  // namespace fluzz
