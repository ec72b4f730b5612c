import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { DOCUMENT_LANG } from '../i18n/applyLocale';
import { i18n } from '../i18n';
import { AdminApp } from './AdminApp';
import { startConsoleSession } from './adminSession';
import { adminLanguage } from './adminTexts';
import './admin.css';

// The service client's messages follow the console's language, so that one page speaks one.
i18n.changeLanguage(adminLanguage);
document.documentElement.lang = DOCUMENT_LANG[adminLanguage];

const rootElement = document.getElementById('root');
if (!rootElement) throw new Error('jeppesen-admin.html has no #root element');
const session = startConsoleSession();
createRoot(rootElement).render(
  <StrictMode>
    <AdminApp session={session} />
  </StrictMode>,
);
