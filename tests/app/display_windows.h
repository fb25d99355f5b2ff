#pragma once
// Display windows of their own, with no main window around them, listed to a
// display feeder in the order they were made, as the main window lists its
// display children.
#include "app/display_feeder.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include <QList>
#include <memory>
#include <vector>

class DisplayWindows {
public:
    // The feeder's window list from now on; every ask of it is counted in Listings.
    void Serve(TDisplayFeeder& Feeder)
    {
        Feeder.Windows = [this] {
            ++Listings;
            QList<TGDisplForm*> l;
            for (auto& f : forms_) l << f.get();
            return l;
        };
    }
    // A new window of display type T, 400 x 300, shown.
    TGDisplForm& New(TDispInterv T)
    {
        NewDisplayType = T;
        forms_.push_back(std::make_unique<TGDisplForm>(nullptr, nullptr));
        forms_.back()->resize(400, 300);
        forms_.back()->show();
        return *forms_.back();
    }

    // Window W closed and freed; the list no longer holds it.
    void Close(TGDisplForm& W)
    {
        for (auto it = forms_.begin(); it != forms_.end(); ++it)
            if (it->get() == &W) {
                (*it)->close();
                forms_.erase(it);
                return;
            }
    }

    int Listings = 0;

private:
    std::vector<std::unique_ptr<TGDisplForm>> forms_;
};
