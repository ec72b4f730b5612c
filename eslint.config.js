// The interface's lint rules: type-aware TypeScript checks, the hook rules, and the import rules
// that keep the layers pointing one way (views -> hooks -> services -> stores -> utils/configs/types).
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

/** An import restriction: specifiers that reach into one of `layers`, with the reason. */
function forbidLayers(layers, message) {
  return { regex: `(^|/)(${layers.join('|')})(/|$)`, message };
}

const VIEW_SIDE = ['boot', 'components', 'hooks'];

export default defineConfig(
  // The interface's own files; the host, the modules and the server have their own tools.
  { ignores: ['build/**', 'node_modules/**', 'public/**', '.vite/**', 'host/**', 'modules/**', 'server/**', 'tests/*/', '!tests/e2e/', 'config/**'] },

  {
    files: ['**/*.{ts,tsx,js,mjs}'],
    extends: [js.configs.recommended],
    languageOptions: {
      parserOptions: {
        projectService: {
          // Plain scripts belong to no tsconfig; they get the default project for their types.
          allowDefaultProject: ['eslint.config.js', 'scripts/*.mjs', 'bench/*/*.mjs'],
        },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },

  {
    files: ['**/*.{ts,tsx}'],
    extends: [tseslint.configs.recommendedTypeChecked],
    rules: {
      '@typescript-eslint/no-explicit-any': 'error',
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
      '@typescript-eslint/consistent-type-imports': ['error', { fixStyle: 'inline-type-imports' }],
      // Property signatures are checked contravariantly and can be passed around unbound.
      '@typescript-eslint/method-signature-style': ['error', 'property'],
    },
  },

  {
    // Plain JavaScript has no declared types: the type-aware rules that need them stay off, the
    // ones that hold without them (a promise nobody awaits, unused code) stay on.
    files: ['**/*.{js,mjs}'],
    extends: [tseslint.configs.base],
    languageOptions: { globals: { ...globals.node } },
    rules: {
      '@typescript-eslint/no-floating-promises': 'error',
      'no-unused-vars': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },

  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },

  {
    files: ['tests/e2e/**/*.{ts,mjs}', 'vite.config.ts', 'scripts/**/*.{ts,mjs}', 'bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.node } },
  },

  // The layers. Each block names what its files must not import.
  {
    files: ['src/configs/**', 'src/utils/**', 'src/types/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [forbidLayers(['store', 'services', ...VIEW_SIDE], 'configs, utils and types import nothing above them: move shared types to src/types, and helpers that need a service to src/services.')] },
      ],
    },
  },
  {
    files: ['src/i18n/**'],
    ignores: ['src/i18n/LocaleProvider.tsx'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [forbidLayers(['store', 'services', ...VIEW_SIDE], 'the text engine sits below the stores: configs, utils and types use it.')] },
      ],
    },
  },
  {
    files: ['src/store/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [forbidLayers(['services', ...VIEW_SIDE], 'stores hold state and call nothing: services (or a loader beside the view) feed them.')] },
      ],
    },
  },
  {
    files: ['src/services/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [forbidLayers(VIEW_SIDE, 'services sit below the views: a view or hook calls them, never the reverse.')] }],
    },
  },
  {
    files: ['src/hooks/**'],
    rules: {
      'no-restricted-imports': ['error', { patterns: [forbidLayers(['boot', 'components'], 'hooks sit below the views they serve.')] }],
    },
  },
);
