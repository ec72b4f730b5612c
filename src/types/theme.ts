/** The application theme in force: the light day look or the dark night look. */
export type AppTheme = 'light' | 'dark';
