// Defines one zero global with external linkage, so its name must stay unique in the linked
// program.
int fenmark_placeholder_test = 0;
