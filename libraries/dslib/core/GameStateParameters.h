#pragma once

namespace dslib {

// Polymorphic record handed to a game state on a switch (shared through
// boost::shared_ptr). The base has no data and never compares equal.
class GameStateParameters {
public:
    virtual ~GameStateParameters();
    virtual bool operator==(const GameStateParameters& other) const;
};

} // namespace dslib
