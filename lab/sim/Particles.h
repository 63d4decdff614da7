// The particle systems of one open vessel (kinds 101 to 199): rising bubbles
// and falling precipitate. Created with the vessel from the rectangle of its
// picture, owned by it, freed with it.
#pragma once

namespace tesmora::lab {

class TBuble {
public:
    virtual ~TBuble() = default;
};

class TDeposit {
public:
    virtual ~TDeposit() = default;
};

} // namespace tesmora::lab
