// Stands in for Qt's own header in the libraries marked widget-free (tavo_widget_free): every header of
// QtWidgets includes this one first, so a source of such a library that reaches a QtWidgets header, directly or
// through a header of ours, stops here.
#error "a widget-free library includes a QtWidgets header: move the code to its windows library, or pass what it needs in a callback"
