// The links between the application, the canvas views and the window manager,
// which the libraries below the program's entry can only ask for through the
// services: the application asks for main windows (c_ui_link), the canvas
// views for their place in a tab, their numbers and the cursor of their window
// (c_canvas_host). Both answer from the UI manager while it exists.
#pragma once

namespace paint {

class c_services;

// Adds both links to the services.
void add_ui_links(c_services& services);

}  // namespace paint
